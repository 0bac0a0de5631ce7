// The streamed answer: about 20 KB of agent-like Markdown with five fenced code blocks (four
// languages and one unknown) and inline and display maths, cut into 200 growing prefixes.

const languages = ["ts", "python", "rust", "sh", "zorblang"]

function codeBlock(index: number): string {
  const language = languages[index % languages.length]!
  const lines = Array.from({ length: 24 }, (_, line) => {
    switch (language) {
      case "python":
        return `    total_${line} = compute(values[${line}], factor=${line}) # step ${line}`
      case "rust":
        return `    let step_${line}: u32 = items.iter().map(|x| x * ${line}).sum(); // ${line}`
      case "sh":
        return `grep -n "pattern ${line}" src/*.ts | head -n ${line + 1}  # look ${line}`
      default:
        return `  const value${line} = await load("item-${line}", { retries: ${line} }) // ${line}`
    }
  })
  return `\`\`\`${language}\n${lines.join("\n")}\n\`\`\`\n\n`
}

function paragraph(index: number): string {
  return (
    `Paragraph ${index} explains the change in plain words, with \`inline code\`, **bold** text and ` +
    `a formula $a_${index} + b_${index} \\le c^2$ inline. The agent keeps writing so that the ` +
    `answer grows the way a real one does, one chunk at a time, over several screens.\n\n`
  )
}

export function buildAnswer(targetBytes = 20 * 1024): string {
  let out = "# Summary of the change\n\n"
  let index = 0
  while (out.length < targetBytes) {
    out += `## Part ${index + 1}\n\n${paragraph(index)}${paragraph(index + 100)}`
    if (index < 5) out += codeBlock(index)
    if (index % 3 === 1) out += `$$\n\\sum_{k=1}^{${index + 2}} k^2 = \\frac{n(n+1)(2n+1)}{6}\n$$\n\n`
    out += `- item one of part ${index}\n- item two with a [link](https://example.com/${index})\n\n`
    index++
  }
  return out
}

/** The answer as it grows: `steps` prefixes of increasing length, the last one the whole text. */
export function prefixes(answer: string, steps = 200): string[] {
  return Array.from({ length: steps }, (_, step) => answer.slice(0, Math.ceil(((step + 1) * answer.length) / steps)))
}
