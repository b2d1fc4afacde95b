export { SignInUpdateBanner, UpdateBanner, UpdateBannerView } from "./UpdateBanner";
export { systemName } from "./system-name";
export { VersionLine } from "./VersionLine";
export { VersionRow } from "./VersionRow";
export { downloadPercent, watchUpdateStatus } from "./watch-update-status";
