export { showToast, Toast, type ToastAction, type ToastOptions, type ToastVariant, toaster } from "./toast"
export { TOAST_DURATION_MS, TOAST_LIMIT, ToastRegion } from "./toast-region"
