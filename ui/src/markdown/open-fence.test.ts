import { describe, expect, it } from "vitest"
import { endsInOpenFence } from "./open-fence"

describe("endsInOpenFence", () => {
  it.each([
    ["no fence", "plain *text*\n", false],
    ["an open backtick fence", "Look:\n\n```ts\nconst a = 1\n", true],
    ["an open fence with nothing in it yet", "```", true],
    ["a closed fence", "```ts\nconst a = 1\n```\n", false],
    ["a closed fence, then text", "```\nx\n```\nafter", false],
    ["a second fence still open", "```\nx\n```\n\n~~~py\nprint(1)", true],
    ["a tilde fence is not closed by backticks", "~~~\nx\n```\n", true],
    ["a shorter closing run does not close", "````\nx\n```\n", true],
    ["a longer closing run closes", "```\nx\n`````\n", false],
    ["a closing run with text after it does not close", "```\nx\n``` no\n", true],
    ["indented by three spaces", "   ```\nx", true],
    ["indented by four spaces is code, not a fence", "    ```\nx", false],
    ["a backtick in a backtick fence's info string", "```a`b\nx", false],
    ["a fence in a block quote", "> ```\n> x", false],
  ])("%s", (_name, markdown, open) => {
    expect(endsInOpenFence(markdown)).toBe(open)
  })
})
