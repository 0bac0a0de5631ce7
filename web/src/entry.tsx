import { render } from "solid-js/web"
import "./index.css"

function App() {
  return (
    <main data-component="app">
      <h1 data-slot="app-title">Larkspan</h1>
    </main>
  )
}

render(() => <App />, document.getElementById("root")!)
