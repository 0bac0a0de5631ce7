// Loading this module fills the `ToolRegistry` with the twelve renderers.
import "./renderers-search"
import "./renderers-misc"
import "./renderers-files"
import "./renderer-task"
