export { type CommentForContext, FileTabContent, type FileTabContentProps } from "./file-tab-content"
