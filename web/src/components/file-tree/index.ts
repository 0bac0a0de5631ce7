export { FileTree, type FileTreeProps } from "./file-tree"
export type { ChangeKind } from "./tree-model"
