// The icon set: inner markup of a 20-by-20 SVG per name, drawn for this program in one style
// (1 px strokes in the current colour with square caps on a 20-unit grid, fills only for dots).

const stroke = (d: string) => `<path d="${d}" stroke="currentColor" stroke-linecap="square"/>`
const fill = (d: string) => `<path d="${d}" fill="currentColor"/>`
const dot = (cx: number, cy: number, r = 1) => `<circle cx="${cx}" cy="${cy}" r="${r}" fill="currentColor"/>`
const ring = (cx: number, cy: number, r: number) => `<circle cx="${cx}" cy="${cy}" r="${r}" stroke="currentColor"/>`
const box = (x: number, y: number, w: number, h: number, rx = 0) =>
  `<rect x="${x}" y="${y}" width="${w}" height="${h}" rx="${rx}" stroke="currentColor"/>`
const panel = (x: number, y: number, w: number, h: number) =>
  `<rect x="${x}" y="${y}" width="${w}" height="${h}" fill="currentColor" fill-opacity="0.32"/>`

export const icons = {
  "align-right": stroke("M3.5 5.5H16.5M7.5 10H16.5M10.5 14.5H16.5"),
  "arrow-up": stroke("M10 16V4.5M5.5 9L10 4.5L14.5 9"),
  "arrow-down-to-line": stroke("M10 3.5V13M5.5 8.5L10 13L14.5 8.5M4.5 16.5H15.5"),
  "arrow-left": stroke("M16 10H4.5M9 5.5L4.5 10L9 14.5"),
  "arrow-right": stroke("M4 10H15.5M11 5.5L15.5 10L11 14.5"),
  "camera": stroke("M2.5 6.5H6L7.5 4.5H12.5L14 6.5H17.5V15.5H2.5V6.5Z") + ring(10, 10.75, 2.75),
  "archive": stroke("M3 4.5H17V7.5H3V4.5ZM4 7.5V15.5H16V7.5M8 10.5H12"),
  "bubble-5": stroke("M3.5 4.5H16.5V13.5H8L4.5 16.5V13.5H3.5V4.5Z") + dot(7, 9) + dot(10, 9) + dot(13, 9),
  "brain": stroke(
    "M10 4.5V15.5M10 4.5C9 3.5 6.5 3.5 6 5.5C4 5.5 3.5 7.5 4.5 8.5C3 9.5 3.5 12 5 12.5C5 14.5 7 16 10 15.5M10 4.5C11 3.5 13.5 3.5 14 5.5C16 5.5 16.5 7.5 15.5 8.5C17 9.5 16.5 12 15 12.5C15 14.5 13 16 10 15.5M7 9H10M10 11.5H13",
  ),
  "bullet-list": stroke("M8 5.5H16.5M8 10H16.5M8 14.5H16.5") + dot(4.5, 5.5) + dot(4.5, 10) + dot(4.5, 14.5),
  "check": stroke("M5 11.9657L8.37838 14.7529L15 5.83398"),
  "check-small": stroke("M6.5 11.4412L8.97059 13.5L13.5 7.5"),
  "checklist": stroke("M3.5 6L5 7.5L7.5 4.5M3.5 13.5L5 15L7.5 12M10.5 6H16.5M10.5 13.5H16.5"),
  "chevron-down": stroke("M6.6665 8.33325L9.99984 11.6666L13.3332 8.33325"),
  "chevron-right": stroke("M8.33301 13.3327L11.6663 9.99935L8.33301 6.66602"),
  "chevron-double-right": stroke("M5.5 6L9.5 10L5.5 14M10.5 6L14.5 10L10.5 14"),
  "chevron-grabber-vertical": stroke("M6.66675 12.5L10.0001 15.8333L13.3334 12.5M6.66675 7.5L10.0001 4.16667L13.3334 7.5"),
  "selector": stroke("M6.66675 12.0832L10.0001 15.4165L13.3334 12.0832M6.66675 7.9165L10.0001 4.58317L13.3334 7.9165"),
  "circle-x": stroke(
    "M7.91667 7.91667L12.0833 12.0833M12.0833 7.91667L7.91667 12.0833M17.9167 10C17.9167 14.3723 14.3723 17.9167 10 17.9167C5.62775 17.9167 2.08334 14.3723 2.08334 10C2.08334 5.62775 5.62775 2.08334 10 2.08334C14.3723 2.08334 17.9167 5.62775 17.9167 10Z",
  ),
  "circle-check": ring(10, 10, 7.5) + stroke("M7 10.5L9 12.5L13 7.5"),
  "circle-ban-sign": ring(10, 10, 7.5) + stroke("M5 15L15 5"),
  "close": stroke("M5 5L15 15M15 5L5 15"),
  "close-small": stroke("M6.5 6.5L13.5 13.5M13.5 6.5L6.5 13.5"),
  "console": box(2.5, 3.5, 15, 13, 1) + stroke("M6 8L8.5 10.5L6 13M10.5 13H14"),
  "expand": stroke("M11.5 3.5H16.5V8.5M16.5 3.5L11.5 8.5M8.5 16.5H3.5V11.5M3.5 16.5L8.5 11.5"),
  "collapse": stroke("M16.5 3.5L11.5 8.5M11.5 4.5V8.5H15.5M3.5 16.5L8.5 11.5M8.5 15.5V11.5H4.5"),
  "code": stroke("M7 5.5L2.5 10L7 14.5M13 5.5L17.5 10L13 14.5"),
  "code-lines": stroke("M3.5 5.5H10.5M3.5 10H8.5M3.5 14.5H10.5M13 7.5L15.5 10L13 12.5"),
  "fingerprint": stroke(
    "M5 14.5C5.5 13 6 11.5 6 10C6 7.8 7.8 6 10 6C12.2 6 14 7.8 14 10C14 12 13.5 14 12.5 16M8 16C8.8 14.2 9.5 12.2 9.5 10M10 10C10 12.5 9.5 14.5 10.5 16.5M3.5 11.5C3.5 7 6.2 3.5 10 3.5C13.8 3.5 16.5 6.5 16.5 10.5",
  ),
  "edit-small-2": stroke("M11.5 6L14 8.5M6 14V11.5L12.5 5L15 7.5L8.5 14H6Z"),
  "edit": stroke("M11 4.5L15.5 9M4.5 15.5V12L13 3.5L16.5 7L8 15.5H4.5ZM10 16.5H16.5"),
  "pencil-line": stroke("M12 5L15 8M4.5 15.5V12.5L13 4L16 7L7.5 15.5H4.5Z"),
  "eye": stroke("M2.5 10C4 6.5 6.8 4.5 10 4.5C13.2 4.5 16 6.5 17.5 10C16 13.5 13.2 15.5 10 15.5C6.8 15.5 4 13.5 2.5 10Z") + ring(10, 10, 2.5),
  "enter": stroke("M15.5 4.5V11.5H5M8.5 8L5 11.5L8.5 15"),
  "folder": stroke("M2.5 4.5H8L9.5 6.5H17.5V15.5H2.5V4.5Z"),
  "folder-add-left": stroke("M2.5 4.5H8L9.5 6.5H17.5V15.5H9M2.5 11.5V9.5M5.5 12V18M2.5 15H8.5"),
  "magnifying-glass": stroke(
    "M15.8332 15.8337L13.0819 13.0824M14.6143 9.39088C14.6143 12.2759 12.2755 14.6148 9.39039 14.6148C6.50529 14.6148 4.1665 12.2759 4.1665 9.39088C4.1665 6.50578 6.50529 4.16699 9.39039 4.16699C12.2755 4.16699 14.6143 6.50578 14.6143 9.39088Z",
  ),
  "magnifying-glass-menu": ring(7.5, 8, 4) + stroke("M10.5 11L13 13.5M12.5 4.5H17M13.5 8H17M15 11.5H17M3.5 16H17"),
  "plus": stroke("M10 3.5V16.5M16.5 10H3.5"),
  "plus-small": stroke("M10 6V14M14 10H6"),
  "mcp": stroke("M4 11L10.5 4.5C11.5 3.5 13 3.5 14 4.5C15 5.5 15 7 14 8M14 8L8.5 13.5M14 8C15 7 16.5 7 17 8M7 9.5L11.5 5M8.5 13.5L11 16M6 12.5L4 14.5"),
  "glasses": ring(5.5, 12, 3) + ring(14.5, 12, 3) + stroke("M8.5 12C9.5 11 10.5 11 11.5 12M2.5 11.5L4 6M17.5 11.5L16 6"),
  "window-cursor": stroke("M16.5 9V3.5H2.5V14.5H9M2.5 6.5H16.5M11 11L17 13L14.5 14L13.5 16.5L11 11Z"),
  "task": box(3.5, 3.5, 13, 13, 1) + stroke("M6.5 10L8.75 12.25L13.5 7.5"),
  "stop": `<rect x="6" y="6" width="8" height="8" rx="1" fill="currentColor"/>`,
  "layout-left-partial": box(2.5, 3.5, 15, 13) + stroke("M7.5 3.5V16.5") + panel(3, 4, 4, 12),
  "layout-left-full": box(2.5, 3.5, 15, 13) + stroke("M7.5 3.5V16.5") + `<rect x="3" y="4" width="4" height="12" fill="currentColor"/>`,
  "layout-right": box(2.5, 3.5, 15, 13) + stroke("M12.5 3.5V16.5"),
  "layout-right-partial": box(2.5, 3.5, 15, 13) + stroke("M12.5 3.5V16.5") + panel(13, 4, 4, 12),
  "layout-right-full": box(2.5, 3.5, 15, 13) + stroke("M12.5 3.5V16.5") + `<rect x="13" y="4" width="4" height="12" fill="currentColor"/>`,
  "layout-bottom": box(2.5, 3.5, 15, 13) + stroke("M2.5 11.5H17.5"),
  "layout-bottom-partial": box(2.5, 3.5, 15, 13) + stroke("M2.5 11.5H17.5") + panel(3, 12, 14, 4),
  "layout-bottom-full": box(2.5, 3.5, 15, 13) + stroke("M2.5 11.5H17.5") + `<rect x="3" y="12" width="14" height="4" fill="currentColor"/>`,
  "square-arrow-top-right": stroke("M9 3.5H3.5V16.5H16.5V11M12 3.5H16.5V8M16.5 3.5L9.5 10.5"),
  "speech-bubble": stroke("M3.5 4.5H16.5V13.5H8L4.5 16.5V13.5H3.5V4.5Z"),
  "comment": stroke("M3.5 4.5H16.5V13.5H8L4.5 16.5V13.5H3.5V4.5ZM6.5 7.5H13.5M6.5 10.5H11"),
  "github": ring(10, 10, 7.5) + stroke("M7.5 17V14C7.5 13 8 12.5 8.5 12C6.5 11.5 5.5 10.5 5.5 8.5C5.5 7.5 6 6.5 6.5 6L6.5 4.5L8.5 5.5C9.5 5.2 10.5 5.2 11.5 5.5L13.5 4.5V6C14 6.5 14.5 7.5 14.5 8.5C14.5 10.5 13.5 11.5 11.5 12C12 12.5 12.5 13 12.5 14V17"),
  "discord": stroke("M4 6C5.5 5 7 4.5 8 4.5L8.5 5.5H11.5L12 4.5C13 4.5 14.5 5 16 6C17 8.5 17.5 11 17.5 14C16.5 15 15 15.5 13.5 15.5L12.5 14H7.5L6.5 15.5C5 15.5 3.5 15 2.5 14C2.5 11 3 8.5 4 6Z") + dot(7.75, 10.5, 1.25) + dot(12.25, 10.5, 1.25),
  "dot-grid": dot(5, 10, 1.25) + dot(10, 10, 1.25) + dot(15, 10, 1.25),
  "copy": stroke("M6.2513 6.24935V2.91602H17.0846V13.7493H13.7513M13.7513 6.24935V17.0827H2.91797V6.24935H13.7513Z"),
  "photo": box(2.5, 3.5, 15, 13) + stroke("M2.5 13.5L7 9L11 13L13 11L17.5 15") + dot(13, 7, 1.25),
  "share": stroke("M10 12.5V3.5M6.5 7L10 3.5L13.5 7M6 9.5H3.5V16.5H16.5V9.5H14"),
  "download": stroke("M10 3.5V12.5M6.5 9L10 12.5L13.5 9M3.5 12.5V16.5H16.5V12.5"),
  "menu": stroke("M3.5 6H16.5M3.5 10H16.5M3.5 14H16.5"),
  "server": box(3.5, 3.5, 13, 5.5) + box(3.5, 11, 13, 5.5) + dot(6.5, 6.25, 0.9) + dot(6.5, 13.75, 0.9),
  "branch": ring(6, 4.75, 1.75) + ring(6, 15.25, 1.75) + ring(14, 7.25, 1.75) + stroke("M6 6.5V13.5M14 9C14 11.5 11 12 6.5 13"),
  "help": ring(10, 10, 7.5) + stroke("M7.75 8C7.75 6.75 8.75 6 10 6C11.25 6 12.25 6.75 12.25 8C12.25 9.5 10 9.75 10 11.5") + dot(10, 14, 0.9),
  "settings-gear": ring(10, 10, 2.5) + stroke(
    "M8.5 2.5H11.5L12 4.8L13.9 5.9L16.1 5.1L17.6 7.7L15.9 9.3V10.7L17.6 12.3L16.1 14.9L13.9 14.1L12 15.2L11.5 17.5H8.5L8 15.2L6.1 14.1L3.9 14.9L2.4 12.3L4.1 10.7V9.3L2.4 7.7L3.9 5.1L6.1 5.9L8 4.8L8.5 2.5Z",
  ),
  "logout": stroke("M8.5 3.5H3.5V16.5H8.5M13 6.5L16.5 10L13 13.5M16.5 10H7.5"),
  "mail": box(2.5, 4.5, 15, 11) + stroke("M2.5 5L10 11L17.5 5"),
  "user": ring(10, 7, 3.5) + stroke("M3.5 17C4 14 6.5 12.5 10 12.5C13.5 12.5 16 14 16.5 17"),
  "info": ring(10, 10, 7.5) + stroke("M10 9V14") + dot(10, 6.5, 0.9),
  "dash": stroke("M5.5 10H14.5"),
  "trash": stroke("M3.5 5.5H16.5M8 5.5V3.5H12V5.5M5 5.5L6 16.5H14L15 5.5M8.5 8.5V13.5M11.5 8.5V13.5"),
  "sliders": stroke("M3.5 6H9.5M13.5 6H16.5M3.5 14H6.5M10.5 14H16.5M11.5 4V8M8.5 12V16"),
  "keyboard": box(2.5, 5, 15, 10, 1) + stroke("M6 12.5H14") + dot(5.5, 8) + dot(8.5, 8) + dot(11.5, 8) + dot(14.5, 8),
  "link": stroke(
    "M8.33 11.67L11.67 8.33M6.25 9.17L4.58 10.83C3.43 11.98 3.43 13.85 4.58 15 5.73 16.15 7.6 16.15 8.75 15L10.42 13.33M9.58 6.67L11.25 5C12.4 3.85 14.27 3.85 15.42 5 16.57 6.15 16.57 8.02 15.42 9.17L13.75 10.83",
  ),
  "providers": box(3.5, 3.5, 5, 5, 1) + box(11.5, 3.5, 5, 5, 1) + box(3.5, 11.5, 5, 5, 1) + ring(14, 14, 2.5),
  "models": stroke("M10 2.5L16.5 6.25V13.75L10 17.5L3.5 13.75V6.25L10 2.5ZM3.5 6.25L10 10L16.5 6.25M10 10V17.5"),
} as const satisfies Record<string, string>

export type IconName = keyof typeof icons
