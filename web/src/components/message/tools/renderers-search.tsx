// The read, list, glob, grep and webfetch rows.

import { BasicTool } from "@larkspan/ui/basic-tool"
import { useI18n } from "@larkspan/ui/context/i18n"
import { Icon } from "@larkspan/ui/icon"
import { getDirectory, getFilename } from "@larkspan/ui/text"
import { For, Show } from "solid-js"
import { useData } from "../../timeline/data"
import { relativizeProjectPaths } from "../relativize"
import { type ToolRendererProps, ToolRegistry } from "./registry"
import { fenced, loadedFiles, namedArgs, readArgs } from "./text"
import { ToolOutput } from "./tool-output"
import { asText } from "./values"

export function ReadTool(props: ToolRendererProps) {
  const i18n = useI18n()
  const data = useData()
  return (
    <>
      <BasicTool
        icon="glasses"
        trigger={{ title: i18n.t("ui.tool.read"), subtitle: getFilename(asText(props.input.filePath)), args: readArgs(props.input) }}
        hideDetails={props.hideDetails}
        defaultOpen={props.defaultOpen}
        forceOpen={props.forceOpen}
        locked={props.locked}
      />
      <Show when={props.status === "completed"}>
        <For each={loadedFiles(props.metadata)}>
          {(path) => (
            <div data-component="tool-loaded-file">
              <Icon name="enter" size="small" />
              <span>{`${i18n.t("ui.tool.loaded")} ${relativizeProjectPaths(path, data.directory)}`}</span>
            </div>
          )}
        </For>
      </Show>
    </>
  )
}

/** The list, glob and grep rows: the searched directory, the arguments and the literal output. */
function searchRow(icon: string, titleKey: string, argNames: readonly string[]) {
  return (props: ToolRendererProps) => {
    const i18n = useI18n()
    const data = useData()
    const directory = () => relativizeProjectPaths(getDirectory(asText(props.input.path) ?? "/"), data.directory)
    // Listings are file names: shown literally, so "__init__.py" or "*.ts" never turn into emphasis.
    const body = () => (props.output ? fenced(relativizeProjectPaths(props.output, data.directory)) : "")
    return (
      <BasicTool
        icon={icon}
        trigger={{ title: i18n.t(titleKey), subtitle: directory(), args: namedArgs(props.input, argNames) }}
        hideDetails={props.hideDetails}
        defaultOpen={props.defaultOpen}
        forceOpen={props.forceOpen}
        locked={props.locked}
      >
        <ToolOutput text={body()} />
      </BasicTool>
    )
  }
}

export const ListTool = searchRow("bullet-list", "ui.tool.list", [])
export const GlobTool = searchRow("magnifying-glass-menu", "ui.tool.glob", ["pattern"])
export const GrepTool = searchRow("magnifying-glass-menu", "ui.tool.grep", ["pattern", "include"])

export function WebfetchTool(props: ToolRendererProps) {
  const i18n = useI18n()
  return (
    <BasicTool
      icon="window-cursor"
      trigger={{
        title: i18n.t("ui.tool.webfetch"),
        subtitle: asText(props.input.url),
        args: namedArgs(props.input, ["format"]),
        action: (
          <span data-component="tool-action">
            <Icon name="square-arrow-top-right" size="small" />
          </span>
        ),
      }}
      hideDetails={props.hideDetails}
      defaultOpen={props.defaultOpen}
      forceOpen={props.forceOpen}
      locked={props.locked}
    >
      {/* A fetched page is Markdown from outside: it goes through the sanitising renderer. */}
      <ToolOutput text={props.output} />
    </BasicTool>
  )
}

ToolRegistry.register({ name: "read", render: ReadTool })
ToolRegistry.register({ name: "list", render: ListTool })
ToolRegistry.register({ name: "glob", render: GlobTool })
ToolRegistry.register({ name: "grep", render: GrepTool })
ToolRegistry.register({ name: "webfetch", render: WebfetchTool })
