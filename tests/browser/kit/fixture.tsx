import { Accordion } from "@larkspan/ui/accordion"
import { Avatar } from "@larkspan/ui/avatar"
import { Button } from "@larkspan/ui/button"
import { Checkbox } from "@larkspan/ui/checkbox"
import { Collapsible } from "@larkspan/ui/collapsible"
import { Dialog, DialogProvider, useDialog } from "@larkspan/ui/dialog"
import { DiffChanges } from "@larkspan/ui/diff-changes"
import { DropdownMenu } from "@larkspan/ui/dropdown-menu"
import { IconButton } from "@larkspan/ui/icon-button"
import { Keybind } from "@larkspan/ui/keybind"
import { List } from "@larkspan/ui/list"
import { RadioGroup } from "@larkspan/ui/radio-group"
import { ResizeHandle } from "@larkspan/ui/resize-handle"
import { Select } from "@larkspan/ui/select"
import { Spinner } from "@larkspan/ui/spinner"
import { Switch } from "@larkspan/ui/switch"
import { Tabs } from "@larkspan/ui/tabs"
import { Tag } from "@larkspan/ui/tag"
import { TextField } from "@larkspan/ui/text-field"
import { showToast, ToastRegion } from "@larkspan/ui/toast"
import { Tooltip, TooltipKeybind } from "@larkspan/ui/tooltip"
import { Font } from "@larkspan/ui/font"
import { ThemeProvider } from "@larkspan/ui/theme"
import { createSignal, type JSX } from "solid-js"
import { render } from "solid-js/web"
import "./fixture.css"
import { States } from "./states"

const rows = Array.from({ length: 40 }, (_, index) => `Row ${String(index + 1).padStart(2, "0")}`)
const fruits = ["Apple", "Banana", "Cherry", "Date", "Elderberry", "Fig", "Grape"]

declare global {
  interface Window {
    /** What the page's controls reported, for the tests to read. */
    kitEvents: string[]
  }
}
window.kitEvents = []
const report = (event: string) => window.kitEvents.push(event)

function Section(props: { title: string; id: string; children: JSX.Element }) {
  return (
    <section data-testid={props.id} class="flex flex-col gap-3 rounded-md border border-black/10 p-4">
      <h2 class="text-sm font-medium text-[var(--text-weak)]">{props.title}</h2>
      {props.children}
    </section>
  )
}

function DialogDemo() {
  const dialog = useDialog()
  const open = () =>
    dialog.show(
      () => (
        <Dialog title="Pick a fruit" description="Keyboard focus stays inside this dialog.">
          <List
            items={fruits}
            key={(fruit) => fruit}
            search={{ placeholder: "Search fruits", autofocus: true }}
            onSelect={(fruit) => {
              report(`dialog-select:${fruit}`)
              dialog.close()
            }}
          >
            {(fruit) => <span>{fruit}</span>}
          </List>
          <div class="flex gap-2 p-4">
            <Button variant="primary">Confirm</Button>
            <Button>Later</Button>
          </div>
        </Dialog>
      ),
      () => report("dialog-close"),
    )
  return (
    <Button data-testid="open-dialog" class="self-start" onClick={open}>
      Open dialog
    </Button>
  )
}

function ToastDemo() {
  let shown = 0
  const many = () => {
    for (let index = 0; index < 5; index++) {
      shown += 1
      showToast({ title: `Toast ${shown}`, description: "Short-lived", duration: 2500 })
    }
  }
  return (
    <div class="flex gap-2">
      <Button data-testid="show-toasts" onClick={many}>
        Show five toasts
      </Button>
      <Button
        onClick={() =>
          showToast({
            title: "<b>Saved</b>",
            description: "Texts are shown as text",
            variant: "success",
            icon: "check",
            actions: [{ label: "Undo", onClick: () => report("toast-undo") }],
          })
        }
      >
        Toast with action
      </Button>
    </div>
  )
}

function ResizeDemo() {
  const [width, setWidth] = createSignal(240)
  return (
    <div class="relative h-16 rounded-md bg-[var(--surface-base)]" style={{ width: `${width()}px` }}>
      <span class="p-2 text-xs">{width()} px</span>
      <ResizeHandle direction="horizontal" size={width()} min={160} max={window.innerWidth * 0.3} onResize={setWidth} />
    </div>
  )
}

function App() {
  const [theme, setTheme] = createSignal("Light")
  return (
    <DialogProvider>
      <main class="mx-auto flex max-w-3xl flex-col gap-4 p-6">
        <Section title="Filtered list" id="list-section">
          <div class="flex h-64 flex-col" data-testid="list-frame">
            <List
              items={rows}
              key={(row) => row}
              search={{ placeholder: "Filter rows" }}
              onSelect={(row) => report(`list-select:${row}`)}
              emptyMessage={undefined}
            >
              {(row) => <span>{row}</span>}
            </List>
          </div>
        </Section>

        <Section title="Dialog" id="dialog-section">
          <DialogDemo />
        </Section>

        <Section title="Toasts" id="toast-section">
          <ToastDemo />
        </Section>

        <Section title="Tooltips and popups" id="tooltip-section">
          <div class="flex items-center gap-3">
            <Tooltip value="Tooltip text">
              <Button data-testid="tooltip-button">Focus me</Button>
            </Tooltip>
            <TooltipKeybind title="Open palette" keybind="Ctrl+K">
              <IconButton icon="magnifying-glass" aria-label="Search" />
            </TooltipKeybind>
            <Select
              options={["Light", "Dark", "System"]}
              current={theme()}
              onSelect={(value) => value && setTheme(value)}
              onHighlight={(value) => {
                report(`preview:${value}`)
                return () => report(`unpreview:${value}`)
              }}
            />
            <DropdownMenu>
              <DropdownMenu.Trigger as={Button}>Menu</DropdownMenu.Trigger>
              <DropdownMenu.Portal>
                <DropdownMenu.Content>
                  <DropdownMenu.Item onSelect={() => report("menu:rename")}>
                    <DropdownMenu.ItemLabel>Rename</DropdownMenu.ItemLabel>
                  </DropdownMenu.Item>
                  <DropdownMenu.Separator />
                  <DropdownMenu.Item onSelect={() => report("menu:delete")}>
                    <DropdownMenu.ItemLabel>Delete</DropdownMenu.ItemLabel>
                  </DropdownMenu.Item>
                </DropdownMenu.Content>
              </DropdownMenu.Portal>
            </DropdownMenu>
          </div>
        </Section>

        <Section title="Fields" id="field-section">
          <TextField label="Share link" value="https://example.test/s/abc" copyable copyKind="link" readOnly />
          <TextField label="Notes" placeholder="Write something" multiline />
          <Switch label="Notifications" defaultChecked />
          <Checkbox label="Remember me" description="Stored on this device" />
          <RadioGroup options={["unified", "split"]} defaultValue="unified" />
        </Section>

        <Section title="Marks" id="mark-section">
          <div class="flex items-center gap-3">
            <Button variant="primary" icon="plus-small">
              Primary
            </Button>
            <Button variant="ghost">Ghost</Button>
            <Button size="large">Large</Button>
            <Tag>Tag</Tag>
            <Keybind>Ctrl+K</Keybind>
            <Avatar fallback="larkspan" background="#e1fbf4" foreground="#147d6f" />
            <Spinner />
            <DiffChanges changes={{ additions: 50, deletions: 5 }} />
            <DiffChanges variant="bars" changes={{ additions: 50, deletions: 5 }} />
          </div>
          <ResizeDemo />
        </Section>

        <Section title="Disclosure" id="disclosure-section">
          <div class="h-40">
            <Tabs defaultValue="one">
              <Tabs.List>
                <Tabs.Trigger value="one">One</Tabs.Trigger>
                <Tabs.Trigger value="two">Two</Tabs.Trigger>
              </Tabs.List>
              <Tabs.Content value="one" class="p-3">
                First tab
              </Tabs.Content>
              <Tabs.Content value="two" class="p-3">
                Second tab
              </Tabs.Content>
            </Tabs>
          </div>
          <Accordion collapsible>
            <Accordion.Item value="a">
              <Accordion.Header>
                <Accordion.Trigger>Details</Accordion.Trigger>
              </Accordion.Header>
              <Accordion.Content class="p-3">Accordion content</Accordion.Content>
            </Accordion.Item>
          </Accordion>
          <Collapsible>
            <Collapsible.Trigger>
              Collapsible <Collapsible.Arrow />
            </Collapsible.Trigger>
            <Collapsible.Content class="p-3">Hidden content</Collapsible.Content>
          </Collapsible>
        </Section>
        <States />
      </main>
      <ToastRegion />
    </DialogProvider>
  )
}

render(
  () => (
    <>
      <Font />
      <ThemeProvider>
        <App />
      </ThemeProvider>
    </>
  ),
  document.getElementById("root")!,
)
