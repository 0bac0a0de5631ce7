// The drawings the kit's own controls use: inner markup of a 20-by-20 SVG, stroked or
// filled in the current colour. The application's full icon set extends this table.

export const icons = {
  "check": `<path d="M5 11.9657L8.37838 14.7529L15 5.83398" stroke="currentColor" stroke-linecap="square"/>`,
  "check-small": `<path d="M6.5 11.4412L8.97059 13.5L13.5 7.5" stroke="currentColor" stroke-linecap="square"/>`,
  "chevron-down": `<path d="M6.6665 8.33325L9.99984 11.6666L13.3332 8.33325" stroke="currentColor" stroke-linecap="square"/>`,
  "chevron-right": `<path d="M8.33301 13.3327L11.6663 9.99935L8.33301 6.66602" stroke="currentColor" stroke-linecap="square"/>`,
  "chevron-grabber-vertical": `<path d="M6.66675 12.5L10.0001 15.8333L13.3334 12.5M6.66675 7.5L10.0001 4.16667L13.3334 7.5" stroke="currentColor" stroke-linecap="square"/>`,
  "selector": `<path d="M6.66675 12.0832L10.0001 15.4165L13.3334 12.0832M6.66675 7.9165L10.0001 4.58317L13.3334 7.9165" stroke="currentColor" stroke-linecap="square"/>`,
  "close": `<path d="M5 5L15 15M15 5L5 15" stroke="currentColor" stroke-linecap="square"/>`,
  "close-small": `<path d="M6.5 6.5L13.5 13.5M13.5 6.5L6.5 13.5" stroke="currentColor" stroke-linecap="square"/>`,
  "circle-x": `<path d="M7.91667 7.91667L12.0833 12.0833M12.0833 7.91667L7.91667 12.0833M17.9167 10C17.9167 14.3723 14.3723 17.9167 10 17.9167C5.62775 17.9167 2.08334 14.3723 2.08334 10C2.08334 5.62775 5.62775 2.08334 10 2.08334C14.3723 2.08334 17.9167 5.62775 17.9167 10Z" stroke="currentColor" stroke-linecap="square"/>`,
  "comment": `<path d="M4.16699 4.16699H15.8337V13.3337H10.0003L6.66699 15.8337V13.3337H4.16699V4.16699Z" stroke="currentColor" stroke-linecap="square"/>`,
  "copy": `<path d="M6.2513 6.24935V2.91602H17.0846V13.7493H13.7513M13.7513 6.24935V17.0827H2.91797V6.24935H13.7513Z" stroke="currentColor" stroke-linecap="square"/>`,
  "link": `<path d="M8.33 11.67L11.67 8.33M6.25 9.17L4.58 10.83C3.43 11.98 3.43 13.85 4.58 15 5.73 16.15 7.6 16.15 8.75 15L10.42 13.33M9.58 6.67L11.25 5C12.4 3.85 14.27 3.85 15.42 5 16.57 6.15 16.57 8.02 15.42 9.17L13.75 10.83" stroke="currentColor" stroke-linecap="square"/>`,
  "magnifying-glass": `<path d="M15.8332 15.8337L13.0819 13.0824M14.6143 9.39088C14.6143 12.2759 12.2755 14.6148 9.39039 14.6148C6.50529 14.6148 4.1665 12.2759 4.1665 9.39088C4.1665 6.50578 6.50529 4.16699 9.39039 4.16699C12.2755 4.16699 14.6143 6.50578 14.6143 9.39088Z" stroke="currentColor" stroke-linecap="square"/>`,
  "plus-small": `<path d="M10 6V14M14 10H6" stroke="currentColor" stroke-linecap="square"/>`,
} as const satisfies Record<string, string>

export type IconName = keyof typeof icons
