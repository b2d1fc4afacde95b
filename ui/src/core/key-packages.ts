// How many key packages a device keeps uploaded.

/** Packages made at once when a main device runs low, and for a persona's device. */
export const KEY_PACKAGE_BATCH = 100;
export const PERSONA_KEY_PACKAGE_BATCH = 10;
/** Below this many left on the service, a set-up uploads a new batch. */
export const KEY_PACKAGE_LOW = 50;
export const PERSONA_KEY_PACKAGE_LOW = 3;
/** The most a device holds on the service. */
export const KEY_PACKAGE_CEILING = 200;
