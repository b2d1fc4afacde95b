import { translate } from "../i18n";
import { Button, cx } from "../kit";

export const STEP_TOTAL = 4;

export interface StepHeaderProps {
  onBack?: () => void;
  backLabel?: string;
  step?: number;
}

/** The top row of a sign-in step: a back button (or its space) and the step dots. */
export function StepHeader({ onBack, backLabel, step }: StepHeaderProps) {
  return (
    <div className="tw-step-header">
      {onBack ? (
        <Button variant="ghost" size="sm" icon="back" label={backLabel ?? translate("Back")} onClick={onBack} />
      ) : (
        <span className="tw-step-back-space" />
      )}
      {step !== undefined && (
        <div className="tw-step-dots" role="img" aria-label={translate("Step {n} of {total}", { n: step, total: STEP_TOTAL })}>
          {Array.from({ length: STEP_TOTAL }, (_, index) => (
            <span
              key={index}
              className={cx("tw-step-dot", index + 1 === step && "tw-step-dot-on", index + 1 < step && "tw-step-dot-done")}
            />
          ))}
        </div>
      )}
    </div>
  );
}
