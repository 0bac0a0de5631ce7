// The model selector's popover with a small list inside, between other controls of a page, so
// that a browser test can check how it closes and where the focus goes.

import { render } from "solid-js/web"
import { SelectorPopover } from "../../../web/src/components/model/selector-popover"

declare global {
  interface Window {
    /** Keys that reached the page's own document listener. */
    pageKeys: string[]
  }
}

window.pageKeys = []
document.addEventListener("keydown", (event) => window.pageKeys.push(event.key))

function Fixture() {
  return (
    <main style={{ padding: "24rem 2rem 2rem" }}>
      <input data-testid="outside" placeholder="outside" />
      <SelectorPopover
        title="Select model"
        triggerAs="button"
        triggerProps={{ "data-testid": "trigger", type: "button" }}
        contentProps={{ "data-testid": "popover" }}
        content={(close) => (
          <div>
            <input data-testid="search" autofocus placeholder="Search models" />
            <button type="button" data-testid="pick" onClick={close}>
              Quill Standard
            </button>
          </div>
        )}
      >
        Model
      </SelectorPopover>
    </main>
  )
}

render(() => <Fixture />, document.getElementById("root")!)
