export { ChatRow, type ChatRowProps } from "./ChatRow";
export { chatDisplayName } from "./display-name";
