import { avatarColorIndex, avatarInitials } from "./avatar";
import { cx } from "./cx";

export interface AvatarProps {
  name: string;
  size?: "sm" | "md" | "lg";
  /** A colour class number 1 to 8, or one of the named classes ("saved", "owl"). */
  colorIndex?: number | "saved" | "owl";
  photo?: string;
}

export function Avatar({ name, size = "md", colorIndex, photo }: AvatarProps) {
  return (
    <span
      className={cx("tw-avatar", size !== "md" && `tw-avatar-${size}`, `tw-avatar-${colorIndex ?? avatarColorIndex(name)}`)}
      aria-hidden="true"
    >
      {photo ? <img className="tw-avatar-img" src={photo} alt="" /> : avatarInitials(name)}
    </span>
  );
}
