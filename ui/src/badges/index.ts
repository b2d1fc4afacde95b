export { badgesOf, labelTone, profileColourIndex, type BadgeLabel, type Badges, type LabelTone } from "./badges";
export { AnonymousBadge, BadgeRow, LabelBadge, OfficialBadge, type BadgeRowProps } from "./BadgeRow";
export { TrustNote } from "./TrustNote";
