import owl from "./owl.json";
import { useElementId } from "./useElementId";

export interface LogoMarkProps {
  size?: number;
  label?: string;
  decorative?: boolean;
}

/** The product's mark: an owl face. */
export function LogoMark({ size = 48, label = "Velmor", decorative = false }: LogoMarkProps) {
  const gradientId = useElementId("tw-owl-face-");
  const naming = decorative ? { "aria-hidden": true } : { role: "img", "aria-label": label };
  const { colors } = owl;
  return (
    <svg
      className="tw-owl"
      viewBox={owl.viewBox}
      width={size}
      height={(owl.height * size) / owl.width}
      {...naming}
    >
      <defs>
        <linearGradient id={gradientId} x1="0" y1="0" x2="0" y2="1">
          <stop offset="0" stopColor={colors.faceTop} />
          <stop offset="1" stopColor={colors.faceBottom} />
        </linearGradient>
      </defs>
      {owl.ears.map((d) => (
        <path key={d} d={d} fill={colors.ear} stroke={colors.ear} strokeWidth={24} strokeLinejoin="round" />
      ))}
      <path d={owl.face} fill={`url(#${gradientId})`} />
      <circle cx={owl.openEye.cx} cy={owl.openEye.cy} r={owl.openEye.r} fill={colors.eye} />
      <circle className="tw-owl-glint" cx={owl.glint.cx} cy={owl.glint.cy} r={owl.glint.r} fill={colors.glint} />
      <path d={owl.closedEye} fill="none" stroke={colors.eye} strokeWidth={26} strokeLinecap="round" />
      <path d={owl.beak} fill={colors.beak} />
    </svg>
  );
}
