export { Dialog, type DialogProps } from "./dialog"
export {
  DIALOG_CLOSE_MS,
  type DialogControl,
  type DialogEntry,
  DialogProvider,
  type DialogRender,
  useDialog,
} from "./dialog-host"
