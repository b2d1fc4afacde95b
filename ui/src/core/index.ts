export { CoreDevice } from "./core-device";
export { DeviceKeysLost } from "./device-keys-lost";
export { DEVICE_NOT_SET_UP, type DeviceVault } from "./device-vault";
export {
  KEY_PACKAGE_BATCH,
  KEY_PACKAGE_CEILING,
  KEY_PACKAGE_LOW,
  PERSONA_KEY_PACKAGE_BATCH,
  PERSONA_KEY_PACKAGE_LOW,
} from "./key-packages";
export { coreLoader, INTEGRITY_FAILED, loadCore, type CoreModuleInfo } from "./load-core";
export { setUpDevice, type DeviceSetUp } from "./set-up-device";
export {
  DeviceOperationAborted,
  withDevice,
  withDeviceReadOnly,
  withDeviceSteps,
  type DeviceOperation,
  type DeviceOperationResult,
  type DeviceStep,
  type DeviceStepsOutcome,
} from "./with-device";
