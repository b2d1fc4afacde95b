export { currentLanguage, setLanguage, type Language } from "./language";
export { fillPlaceholders, type PlaceholderValues } from "./placeholders";
export { plural, translate } from "./translate";
export { TEXTS } from "./texts";
export { textTable } from "./textTable";
