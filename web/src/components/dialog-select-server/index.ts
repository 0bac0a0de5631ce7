export { AddRow, type AddRowProps } from "./add-row"
export { DialogSelectServer } from "./dialog-select-server"
export { EditRow, type EditRowProps } from "./edit-row"
export { ServerRow, type ServerRowProps } from "./server-row"
