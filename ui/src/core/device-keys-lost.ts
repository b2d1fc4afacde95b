// The service no longer knows this device's keys: the user has to sign in again.
export class DeviceKeysLost extends Error {
  override readonly name = "DeviceKeysLost";

  constructor() {
    super("This device\u2019s keys are missing. Log in again.");
  }
}
