export { type FilterOptions, type Group, groupItems, matchItems } from "./filter"
export { List, type ListProps, type ListRef, type ListSearchOptions } from "./list"
export { centredOffset } from "./list-scroll"
export {
  type FilteredList,
  type FilteredListOptions,
  type ItemSource,
  isComposing,
  useFilteredList,
} from "./use-filtered-list"
