export { formatDate, formatDateTime, formatDayLabel, formatListTime, formatMessageTime, sameDay } from "./time-labels";
