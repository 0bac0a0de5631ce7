// Every primitive in its states, for the light and dark screenshots and the computed-style checks.

import { AppIcon, APP_ICON_IDS } from "@larkspan/ui/app-icon"
import { Button } from "@larkspan/ui/button"
import { Checkbox } from "@larkspan/ui/checkbox"
import { FileIcon } from "@larkspan/ui/file-icon"
import { Icon, icons } from "@larkspan/ui/icon"
import { IconButton } from "@larkspan/ui/icon-button"
import { ProviderIcon } from "@larkspan/ui/provider-icon"
import { RadioGroup } from "@larkspan/ui/radio-group"
import { Switch } from "@larkspan/ui/switch"
import { Tabs } from "@larkspan/ui/tabs"
import { Tag } from "@larkspan/ui/tag"
import { TextField } from "@larkspan/ui/text-field"
import { useTheme } from "@larkspan/ui/theme"
import { For } from "solid-js"

const variants = ["primary", "secondary", "ghost"] as const
const sizes = ["small", "normal", "large"] as const
const files = ["src", "tests", "package.json", "app.test.ts", "index.d.ts", "main.rs", "notes.xyz", "Dockerfile"]

declare global {
  interface Window {
    /** The fixture's theme context, for the tests to drive. */
    kitTheme: ReturnType<typeof useTheme>
  }
}

export function States() {
  window.kitTheme = useTheme()
  return (
    <section data-testid="states-section" class="flex flex-col gap-4 rounded-md bg-background-base p-4 text-text-strong">
      <p class="text-16-medium">Every control, every state</p>
      <For each={variants}>
        {(variant) => (
          <div class="flex flex-wrap items-center gap-2" data-testid={`buttons-${variant}`}>
            <For each={sizes}>{(size) => <Button variant={variant} size={size}>{size}</Button>}</For>
            <Button variant={variant} icon="plus-small">
              Icon
            </Button>
            <Button variant={variant} data-selected>
              Selected
            </Button>
            <Button variant={variant} data-active>
              Active
            </Button>
            <Button variant={variant} disabled>
              Disabled
            </Button>
            <IconButton variant={variant} icon="settings-gear" aria-label="Settings" />
            <IconButton variant={variant} size="small" icon="close-small" aria-label="Close" />
            <IconButton variant={variant} size="large" icon="trash" aria-label="Delete" />
          </div>
        )}
      </For>
      <div class="flex flex-wrap items-start gap-4">
        <Checkbox label="Unchecked" />
        <Checkbox label="Checked" defaultChecked />
        <Checkbox label="Indeterminate" indeterminate />
        <Checkbox label="Disabled" disabled />
        <Checkbox label="Invalid" validationState="invalid" error="Required" />
      </div>
      <div class="flex flex-wrap items-start gap-4">
        <Switch label="Off" />
        <Switch label="On" defaultChecked />
        <Switch label="Disabled" disabled defaultChecked />
      </div>
      <div class="flex flex-wrap items-start gap-4">
        <RadioGroup options={["one", "two", "three"]} defaultValue="two" />
        <RadioGroup options={["none", "chosen", "yet"]} data-testid="radio-unselected" />
        <RadioGroup options={["small", "size"]} defaultValue="small" size="small" />
        <RadioGroup options={["off", "limits"]} defaultValue="off" disabled />
      </div>
      <div class="grid grid-cols-2 gap-4">
        <TextField label="Name" placeholder="Placeholder" />
        <TextField label="Invalid" value="bad value" validationState="invalid" error="This is not right" />
        <TextField label="Disabled" value="cannot change" disabled />
        <TextField label="Read only" value="copy me" readOnly copyable />
      </div>
      <div class="flex flex-wrap items-center gap-2">
        <Tag>normal</Tag>
        <Tag size="large">large</Tag>
        <span class="text-12-regular">12 regular</span>
        <span class="text-12-medium">12 medium</span>
        <span class="text-12-mono">12 mono</span>
        <span class="text-14-regular">14 regular</span>
        <span class="text-14-medium">14 medium</span>
        <span class="text-14-mono">14 mono</span>
        <span class="text-20-medium">20 medium</span>
      </div>
      <div class="flex flex-wrap gap-1" data-testid="icon-set">
        <For each={Object.keys(icons)}>{(name) => <Icon name={name} title={name} />}</For>
      </div>
      <div class="flex flex-wrap items-center gap-2" data-testid="thing-icons">
        <For each={files}>
          {(path) => <FileIcon node={{ path, type: path.includes(".") || path === "Dockerfile" ? "file" : "directory" }} />}
        </For>
        <FileIcon node={{ path: "src", type: "directory" }} expanded />
        <For each={["openai", "anthropic", "google", "ferncast", "unknown-provider"]}>{(id) => <ProviderIcon id={id} />}</For>
        <For each={APP_ICON_IDS}>{(id) => <AppIcon id={id} class="size-6" />}</For>
      </div>
      <div class="h-24" data-testid="empty-tabs">
        <Tabs>
          <Tabs.List />
        </Tabs>
      </div>
    </section>
  )
}
