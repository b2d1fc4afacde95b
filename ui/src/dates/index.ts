export { formatDayLabel, formatListTime, formatMessageTime, sameDay } from "./time-labels";
