export { Accordion, StickyAccordionHeader } from "./accordion"
