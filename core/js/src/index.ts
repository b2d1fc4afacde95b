export { Device, FREED_OBJECT, IN_USE, STILL_IN_USE } from "./device";
export { initCore, bindCore, NOT_LOADED } from "./core";
export { CORE_IMPORTS, createImports, pageEnvironment, type CoreEnvironment, type CoreExports } from "./exports";
