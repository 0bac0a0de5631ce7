import "@larkspan/ui/styles/index.css"
import "./index.css"
import { startDesktop } from "./desktop/start"

const root = document.getElementById("root")
if (!root) throw new Error("Root element not found")
void startDesktop(root)
