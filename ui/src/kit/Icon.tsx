import { cx } from "./cx";
import { DIRECTIONAL_ICONS, ICONS, type IconName } from "./icons";

export interface IconProps {
  name: IconName;
  size?: number;
  strokeWidth?: number;
  label?: string;
  className?: string;
}

export function Icon({ name, size = 18, strokeWidth = 1.8, label, className }: IconProps) {
  const naming = label ? { role: "img", "aria-label": label } : { "aria-hidden": true };
  return (
    <svg
      className={cx("tw-icon", DIRECTIONAL_ICONS.has(name) && "tw-icon-dir", className)}
      width={size}
      height={size}
      viewBox="0 0 24 24"
      fill="none"
      stroke="currentColor"
      strokeWidth={strokeWidth}
      strokeLinecap="round"
      strokeLinejoin="round"
      {...naming}
    >
      {ICONS[name].map((shape, index) => {
        switch (shape.kind) {
          case "path":
            return <path key={index} d={shape.d} />;
          case "circle":
            return <circle key={index} cx={shape.cx} cy={shape.cy} r={shape.r} />;
          case "rect":
            return <rect key={index} x={shape.x} y={shape.y} width={shape.width} height={shape.height} rx={shape.rx} />;
        }
      })}
    </svg>
  );
}
