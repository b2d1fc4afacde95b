// The vault's errors: three classes for the passcode lock, plain errors for misuse and damage.

export const VAULT_LOCKED = "vault: locked";
export const NO_PASSCODE_SET = "vault: no passcode set";
export const DAMAGED_CONTENTS = "vault: damaged contents";

export class WrongPasscode extends Error {
  override readonly name = "WrongPasscode";

  constructor(
    readonly failures: number,
    /** The wait now due before the next try, in seconds. */
    readonly waitSeconds: number,
  ) {
    super("The passcode is not correct.");
  }
}

export class TooSoon extends Error {
  override readonly name = "TooSoon";

  constructor(readonly waitSeconds: number) {
    super(`Try again in ${waitSeconds} s.`);
  }
}

export class Wiped extends Error {
  override readonly name = "Wiped";

  constructor() {
    super("Too many wrong passcodes. This device was signed out.");
  }
}
