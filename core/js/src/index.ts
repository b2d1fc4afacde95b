export { Device, FREED_OBJECT, IN_USE, STILL_IN_USE, type ByteArrays } from "./device";
export type { AddedMembers, MemberKey, ProcessResult } from "./results";
export { initCore, bindCore, NOT_LOADED } from "./core";
export { CORE_IMPORTS, createImports, pageEnvironment, type CoreEnvironment, type CoreExports } from "./exports";
export { joinSavedState, splitSavedState, type SavedStateParts } from "./saved-state";
