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
  "copy": `<path d="M6.2513 6.24935V2.91602H17.0846V13.7493H13.7513M13.7513 6.24935V17.0827H2.91797V6.24935H13.7513Z" stroke="currentColor" stroke-linecap="square"/>`,
  "link": `<path d="M8.33 11.67L11.67 8.33M6.25 9.17L4.58 10.83C3.43 11.98 3.43 13.85 4.58 15 5.73 16.15 7.6 16.15 8.75 15L10.42 13.33M9.58 6.67L11.25 5C12.4 3.85 14.27 3.85 15.42 5 16.57 6.15 16.57 8.02 15.42 9.17L13.75 10.83" stroke="currentColor" stroke-linecap="square"/>`,
  "magnifying-glass": `<path d="M15.8332 15.8337L13.0819 13.0824M14.6143 9.39088C14.6143 12.2759 12.2755 14.6148 9.39039 14.6148C6.50529 14.6148 4.1665 12.2759 4.1665 9.39088C4.1665 6.50578 6.50529 4.16699 9.39039 4.16699C12.2755 4.16699 14.6143 6.50578 14.6143 9.39088Z" stroke="currentColor" stroke-linecap="square"/>`,
  "plus-small": `<path d="M10 6V14M14 10H6" stroke="currentColor" stroke-linecap="square"/>`,
  "folder": `<path d="M2.5 4.58301V15.4163H17.5V6.66634H9.58333L7.91667 4.58301H2.5Z" stroke="currentColor" stroke-linecap="square"/>`,
  "code": `<path d="M7.08301 6.25L3.33301 10L7.08301 13.75M12.9163 6.25L16.6663 10L12.9163 13.75" stroke="currentColor" stroke-linecap="square"/>`,
  "settings-gear": `<path d="M8.54 2.92H11.46L11.9 5.03L13.35 5.87L15.4 5.19L16.86 7.72L15.25 9.16V10.84L16.86 12.28L15.4 14.81L13.35 14.13L11.9 14.97L11.46 17.08H8.54L8.1 14.97L6.65 14.13L4.6 14.81L3.14 12.28L4.75 10.84V9.16L3.14 7.72L4.6 5.19L6.65 5.87L8.1 5.03L8.54 2.92Z" stroke="currentColor" stroke-linejoin="round"/><circle cx="10" cy="10" r="2.08" stroke="currentColor"/>`,
  "discord": `<path d="M7.5 5C6.17 5.23 4.97 5.63 3.96 6.15C2.79 8.1 2.3 10.22 2.5 13.4C3.62 14.22 4.72 14.73 5.79 15L6.67 13.6M12.5 5C13.83 5.23 15.03 5.63 16.04 6.15C17.21 8.1 17.7 10.22 17.5 13.4C16.38 14.22 15.28 14.73 14.21 15L13.33 13.6M5.63 13.02C7.13 13.75 8.55 14.05 10 14.05C11.45 14.05 12.87 13.75 14.38 13.02M5.63 6.98C7.13 6.25 8.55 5.95 10 5.95C11.45 5.95 12.87 6.25 14.38 6.98" stroke="currentColor" stroke-linecap="round"/><circle cx="7.71" cy="10.42" r="1.04" fill="currentColor"/><circle cx="12.29" cy="10.42" r="1.04" fill="currentColor"/>`,
} as const satisfies Record<string, string>

export type IconName = keyof typeof icons
