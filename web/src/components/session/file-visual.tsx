// A file tab's label: the file's icon (grey unless active) and its name, truncated.

import { FileIcon } from "@larkspan/ui/file-icon"

export function FileVisual(props: { path: string; active?: boolean }) {
  const name = () => props.path.slice(props.path.lastIndexOf("/") + 1)
  return (
    <span data-component="file-visual" class="flex min-w-0 items-center gap-1.5">
      <FileIcon
        node={{ path: props.path, type: "file" }}
        class="size-4 shrink-0"
        classList={{ "grayscale opacity-70 group-data-[selected]/tab:grayscale-0 group-data-[selected]/tab:opacity-100": !props.active }}
      />
      <span class="truncate font-medium">{name()}</span>
    </span>
  )
}
