export { formatDate, formatDateTime, formatDayLabel, formatListTime, formatMessageTime, listTimeChangesAt, sameDay } from "./time-labels";
