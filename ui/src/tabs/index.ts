export { Tabs, type TabsTriggerProps } from "./tabs"
