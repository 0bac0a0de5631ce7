// Tooltip and hover-card triggers are inline boxes; rows and full-width buttons inside them need
// their trigger to span the row.
export const FILL_TRIGGER =
  "[&>[data-slot=tooltip-trigger]]:flex [&>[data-slot=tooltip-trigger]]:w-full [&>[data-slot=hover-card-trigger]]:flex [&>[data-slot=hover-card-trigger]]:w-full"
