import { describe, expect, it } from "vitest"
import { readLoginLink, takeLoginLinks } from "./links"

const userJson = (value: object) => encodeURIComponent(JSON.stringify(value))

describe("sign-in links", () => {
  it.each([
    {
      name: "a token in blanks and quotes",
      link: `  "'larkspan://auth?token=%22abc123%22'"  `,
      expected: { user: { id: "user", name: "User" }, key: "abc123" },
    },
    {
      name: "a capitalised scheme with the parameters in the fragment",
      link: `LARKSPAN://auth#token=xyz`,
      expected: { user: { id: "user", name: "User" }, key: "xyz" },
    },
    {
      name: "user over token",
      link: `larkspan://auth?token=ignored&user=${userJson({ id: "u1", name: "Ada Lovelace", email: "ada@example.com" })}`,
      expected: { user: { id: "u1", name: "Ada Lovelace", email: "ada@example.com" }, key: "u1" },
    },
    {
      name: "a user without id, which sends nothing",
      link: `larkspan://auth#user=${userJson({ name: "Ada" })}`,
      expected: { user: { name: "Ada" }, key: undefined },
    },
    {
      name: "a user with foreign fields and an unsafe avatar",
      link: `larkspan://auth?user=${userJson({ id: "u2", token: "secret", avatar: "javascript:alert(1)", name: 7 })}`,
      expected: { user: { id: "u2" }, key: "u2" },
    },
  ])("reads $name", ({ link, expected }) => {
    expect(readLoginLink(link)).toEqual({ kind: "sign-in", signIn: expected })
  })

  it.each([
    { name: "another scheme", link: "ferncast://open-project?directory=/tmp" },
    { name: "no user or token", link: "larkspan://auth?other=1" },
    { name: "an empty token", link: "larkspan://auth?token=%22%22" },
  ])("passes over $name", ({ link }) => expect(readLoginLink(link)).toEqual({ kind: "ignored" }))

  it.each([
    { link: "larkspan://[bad", message: "[deep-link:user] Failed to parse deep link URL" },
    { link: "larkspan://auth?user=%7Bnope", message: "[deep-link:user] Failed to parse user data" },
    { link: "larkspan://auth?user=%5B1%5D", message: "[deep-link:user] Failed to parse user data" },
  ])("reports $message for $link", ({ link, message }) => {
    expect(readLoginLink(link)).toMatchObject({ kind: "error", message })
  })

  it("takes the sign-in links out of a queue, leaving the others in order", () => {
    const queue = [
      "ferncast://a",
      " larkspan://auth?token=1",
      "larkspan://open-project?directory=%2Ftmp",
      "'LARKSPAN://x#user=%7B%7D'",
      "larkspan://x",
    ]
    expect(takeLoginLinks(queue)).toEqual([" larkspan://auth?token=1", "'LARKSPAN://x#user=%7B%7D'"])
    // A project to open, or a link that signs nobody in, is not the sign-in's to take.
    expect(queue).toEqual(["ferncast://a", "larkspan://open-project?directory=%2Ftmp", "larkspan://x"])
  })
})
