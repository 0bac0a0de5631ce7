export { Keybind } from "./keybind"
