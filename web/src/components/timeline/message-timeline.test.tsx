import { cleanup, fireEvent, render } from "@solidjs/testing-library"
import { createStore } from "solid-js/store"
import { afterEach, describe, expect, it, vi } from "vitest"
import { initialDirectoryStore } from "../../context/global-sync/types"
import type { UserMessage } from "../../sdk"
import { DataProvider } from "./data"
import { MessageTimeline, type MessageTimelineProps, type TitleState } from "./message-timeline"

afterEach(cleanup)

const t = (key: string) => key
const prompt = (id: string): UserMessage => ({ id, sessionID: "ses_1", role: "user", time: { created: 1 } })

function mount(overrides: Partial<MessageTimelineProps> = {}) {
  const [title, setTitle] = createStore<TitleState>({ editing: false, draft: "", saving: false, menuOpen: false, pendingRename: false })
  const calls = {
    save: vi.fn(),
    register: vi.fn(),
    unregister: vi.fn(),
    mark: vi.fn(),
    handleScroll: vi.fn(),
  }
  const [props, setProps] = createStore({ renderedUserMessages: [prompt("msg_1"), prompt("msg_2")], turnStart: 0, historyMore: false })
  const view = render(() => (
    <DataProvider
      data={initialDirectoryStore()}
      directory="/a"
      onPermissionRespond={() => undefined}
      onQuestionReply={() => undefined}
      onQuestionReject={() => undefined}
      onNavigateToSession={() => undefined}
    >
      <MessageTimeline
        mobileChanges={false}
        scroll={{ overflow: false, bottom: true }}
        onResumeScroll={() => undefined}
        setScrollRef={() => undefined}
        setContentRef={() => undefined}
        onScheduleScrollState={() => undefined}
        onAutoScrollHandleScroll={calls.handleScroll}
        onAutoScrollInteraction={() => undefined}
        onMarkScrollGesture={calls.mark}
        hasScrollGesture={() => false}
        isDesktop
        onScrollSpyScroll={() => undefined}
        showHeader
        centered
        title="A session"
        parentID="ses_0"
        sessionID="ses_1"
        titleState={title}
        titleRef={() => undefined}
        openTitleEditor={() => setTitle({ editing: true, draft: "A session" })}
        closeTitleEditor={() => setTitle("editing", false)}
        saveTitleEditor={calls.save}
        onTitleDraft={(value) => setTitle("draft", value)}
        onTitleMenuOpen={(open) => setTitle("menuOpen", open)}
        onTitlePendingRename={(value) => setTitle("pendingRename", value)}
        onNavigateParent={() => undefined}
        onArchiveSession={() => undefined}
        onDeleteSession={() => undefined}
        turnStart={props.turnStart}
        onRenderEarlier={() => undefined}
        historyMore={props.historyMore}
        historyLoading={false}
        onLoadEarlier={() => undefined}
        renderedUserMessages={props.renderedUserMessages}
        anchor={(id) => `message-${id}`}
        onRegisterMessage={calls.register}
        onUnregisterMessage={calls.unregister}
        expanded={{}}
        onToggleExpanded={() => undefined}
        t={t}
        {...overrides}
      />
    </DataProvider>
  ))
  const q = (selector: string) => view.container.querySelector<HTMLElement>(selector)
  return { view, q, calls, title, setProps }
}

describe("MessageTimeline", () => {
  it("registers one element per turn and unregisters the ones that leave", () => {
    const { q, calls, setProps } = mount()
    expect(calls.register.mock.calls.map(([element, id]) => [element.id, element.dataset.messageId, id])).toEqual([
      ["message-msg_1", "msg_1", "msg_1"],
      ["message-msg_2", "msg_2", "msg_2"],
    ])
    expect(q("[role=log]")).not.toBeNull()
    setProps("renderedUserMessages", [prompt("msg_2")])
    expect(calls.unregister).toHaveBeenCalledWith("msg_1")
  })

  it("edits the title in place: double-click opens, Enter saves, Escape closes", () => {
    const { q, calls, title } = mount()
    expect(q("[data-component=session-timeline-header]")!.querySelector("[aria-label='common.goBack']")).not.toBeNull()
    fireEvent.dblClick(q("[data-slot=session-timeline-title]")!)
    const input = q("[data-slot=session-timeline-title-input]") as HTMLInputElement
    expect(input.value).toBe("A session")
    fireEvent.input(input, { target: { value: "Renamed" } })
    expect(title.draft).toBe("Renamed")
    fireEvent.keyDown(input, { key: "Enter" })
    expect(calls.save).toHaveBeenCalledTimes(1)
    fireEvent.keyDown(input, { key: "Escape" })
    expect(q("[data-slot=session-timeline-title-input]")).toBeNull()
  })

  it("offers earlier turns and older messages only when there are some", () => {
    const { view, setProps } = mount()
    const texts = () => [...view.container.querySelectorAll("button")].map((button) => button.textContent)
    expect(texts()).not.toContain("session.messages.renderEarlier")
    setProps({ turnStart: 3, historyMore: true })
    expect(texts()).toContain("session.messages.renderEarlier")
    expect(texts()).toContain("session.messages.loadEarlier")
  })

  it("marks a wheel gesture over a nested scroller only at its boundary", () => {
    const { q, calls } = mount()
    const scroller = q("[data-slot=message-timeline-scroll]")!
    const nested = document.createElement("pre")
    nested.setAttribute("data-scrollable", "")
    scroller.append(nested)
    Object.defineProperties(nested, {
      scrollHeight: { value: 300 },
      clientHeight: { value: 100 },
      scrollTop: { value: 50, writable: true },
    })
    fireEvent.wheel(nested, { deltaY: -20 })
    expect(calls.mark).not.toHaveBeenCalled()
    fireEvent.wheel(nested, { deltaY: -2, deltaMode: 1 }) // two lines: 80 px, past the top
    expect(calls.mark).toHaveBeenCalledTimes(1)
    fireEvent.wheel(scroller, { deltaY: 20 })
    expect(calls.mark).toHaveBeenCalledTimes(2)
  })
})
