export { type AutoScroll, type AutoScrollOptions, createAutoScroll, type OverflowAnchor, SETTLE_MS } from "./create-auto-scroll"
export {
  canScroll,
  createFollowBottom,
  DEFAULT_BOTTOM_THRESHOLD,
  distanceFromBottom,
  type FollowBottom,
  OWN_SCROLL_MS,
  type ScrollMeasure,
} from "./follow-bottom"
