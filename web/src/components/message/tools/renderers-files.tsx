// The edit, write and apply_patch rows: diffs and code views of the files the agent changed.

import { BasicTool } from "@larkspan/ui/basic-tool"
import { CodeComponent, DiffComponent } from "@larkspan/ui/code/context"
import { useI18n } from "@larkspan/ui/context/i18n"
import { DiffChanges } from "@larkspan/ui/diff-changes"
import { checksum, getDirectory, getFilename } from "@larkspan/ui/text"
import { createMemo, For, type JSX, Show } from "solid-js"
import { Dynamic } from "solid-js/web"
import { useData } from "../../timeline/data"
import { relativizeProjectPaths } from "../relativize"
import { getDiagnostics } from "./diagnostics"
import { DiagnosticsDisplay } from "./diagnostics-display"
import { type ToolRendererProps, ToolRegistry } from "./registry"
import { editVersions, PATCH_ACTION_KEY, type PatchFile, patchFiles } from "./text"
import { countLabel } from "./tool-info"
import { asFields, asNumber, asText } from "./values"

/** The edit and write header: title and file name, the directory, and the change counts. */
function FileTrigger(props: { component: string; title: string; filePath?: string; changes?: JSX.Element }) {
  const data = useData()
  const directory = () =>
    props.filePath?.includes("/") ? relativizeProjectPaths(getDirectory(props.filePath), data.directory) : ""
  return (
    <div data-component={props.component}>
      <div data-slot="message-part-title-area">
        <div data-slot="message-part-title">
          <span data-slot="message-part-title-text">{props.title}</span>{" "}
          <span data-slot="message-part-title-filename">{getFilename(props.filePath)}</span>
        </div>
        <Show when={directory()}>
          <div data-slot="message-part-path">
            <span data-slot="message-part-directory">{directory()}</span>
          </div>
        </Show>
      </div>
      <div data-slot="message-part-actions">{props.changes}</div>
    </div>
  )
}

export function EditTool(props: ToolRendererProps) {
  const i18n = useI18n()
  const filePath = () => asText(props.input.filePath)
  const versions = createMemo(() => editVersions(props.input, props.metadata))
  const changes = () => {
    const diff = asFields(props.metadata.filediff)
    const additions = asNumber(diff.additions)
    const deletions = asNumber(diff.deletions)
    if (additions === undefined && deletions === undefined) return undefined
    return <DiffChanges changes={{ additions: additions ?? 0, deletions: deletions ?? 0 }} />
  }
  return (
    <BasicTool
      icon="code-lines"
      trigger={
        <FileTrigger component="edit-trigger" title={i18n.t("ui.messagePart.title.edit")} filePath={filePath()} changes={changes()} />
      }
      hideDetails={props.hideDetails}
      defaultOpen={props.defaultOpen}
      forceOpen={props.forceOpen}
      locked={props.locked}
    >
      <Show when={versions()}>
        {(shown) => (
          <div data-component="edit-content">
            <Dynamic
              component={DiffComponent.use()}
              before={{ name: shown().name, contents: shown().before }}
              after={{ name: shown().name, contents: shown().after }}
            />
          </div>
        )}
      </Show>
      <DiagnosticsDisplay diagnostics={getDiagnostics(props.metadata.diagnostics, filePath())} />
    </BasicTool>
  )
}

export function WriteTool(props: ToolRendererProps) {
  const i18n = useI18n()
  const filePath = () => asText(props.input.filePath)
  const content = () => asText(props.input.content)
  return (
    <BasicTool
      icon="code-lines"
      trigger={<FileTrigger component="write-trigger" title={i18n.t("ui.messagePart.title.write")} filePath={filePath()} />}
      hideDetails={props.hideDetails}
      defaultOpen={props.defaultOpen}
      forceOpen={props.forceOpen}
      locked={props.locked}
    >
      <Show when={content() !== undefined}>
        <div data-component="write-content" data-scrollable>
          <Dynamic
            component={CodeComponent.use()}
            file={{ name: filePath() ?? "", contents: content() ?? "", cacheKey: checksum(content() ?? "") }}
            overflow="scroll"
          />
        </div>
      </Show>
      <DiagnosticsDisplay diagnostics={getDiagnostics(props.metadata.diagnostics, filePath())} />
    </BasicTool>
  )
}

function PatchFileBlock(props: { file: PatchFile }) {
  const i18n = useI18n()
  return (
    <div data-component="apply-patch-file">
      <div data-slot="apply-patch-file-header">
        <span data-slot="apply-patch-file-action" data-type={props.file.type}>
          {i18n.t(PATCH_ACTION_KEY[props.file.type])}
        </span>{" "}
        <span data-slot="apply-patch-file-path">{props.file.relativePath}</span>{" "}
        <Show
          when={props.file.type === "delete"}
          fallback={<DiffChanges changes={{ additions: props.file.additions, deletions: props.file.deletions }} />}
        >
          <span data-slot="apply-patch-deletion-count">{`-${props.file.deletions}`}</span>
        </Show>
      </div>
      <Show when={props.file.type !== "delete"}>
        <div data-slot="apply-patch-file-diff">
          <Dynamic
            component={DiffComponent.use()}
            before={{ name: props.file.filePath, contents: props.file.before }}
            after={{ name: props.file.filePath, contents: props.file.after }}
          />
        </div>
      </Show>
    </div>
  )
}

export function ApplyPatchTool(props: ToolRendererProps) {
  const i18n = useI18n()
  const files = createMemo(() => patchFiles(props.metadata))
  return (
    <BasicTool
      icon="code-lines"
      trigger={{ title: i18n.t("ui.tool.patch"), subtitle: countLabel(files().length, "ui.common.file", i18n.t) }}
      hideDetails={props.hideDetails}
      defaultOpen={props.defaultOpen}
      forceOpen={props.forceOpen}
      locked={props.locked}
    >
      <div data-component="apply-patch-files">
        <For each={files()}>{(file) => <PatchFileBlock file={file} />}</For>
      </div>
    </BasicTool>
  )
}

ToolRegistry.register({ name: "edit", render: EditTool })
ToolRegistry.register({ name: "write", render: WriteTool })
ToolRegistry.register({ name: "apply_patch", render: ApplyPatchTool })
