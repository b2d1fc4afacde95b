export { findLinks, parseLink, type FoundLink } from "./find-links";
export { LINK_WARNINGS, linkWarnings, type LinkFacts, type LinkWarning } from "./link-warnings";
export { LinkButton, type LinkButtonProps } from "./LinkButton";
export { OpenLinkDialog, useOpenLink, type OpenLinkDialogProps } from "./OpenLinkDialog";
export { openLink } from "./open-link";
