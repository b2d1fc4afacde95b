// What Escape ends in the chat view, when no dialog or menu took it: the reply or edit first, then
// search, then the info panel, else the chat itself.
export type EscapeAction = "end-reply" | "close-search" | "close-info" | "leave";

export function escapeAction(state: { replying: boolean; editing: boolean; searchOpen: boolean; infoOpen: boolean }): EscapeAction {
  if (state.replying || state.editing) return "end-reply";
  if (state.searchOpen) return "close-search";
  if (state.infoOpen) return "close-info";
  return "leave";
}
