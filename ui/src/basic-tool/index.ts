export { BasicTool, type BasicToolProps, GenericTool, isTriggerTitle, type TriggerTitle } from "./basic-tool"
