export { Dialog, type DialogProps } from "./dialog"
export {
  claimEscape,
  DIALOG_CLOSE_MS,
  type DialogControl,
  type DialogEntry,
  DialogProvider,
  type DialogRender,
  useDialog,
} from "./dialog-host"
