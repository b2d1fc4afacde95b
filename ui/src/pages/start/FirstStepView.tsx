import { LogoMark } from "../../kit/LogoMark";

/** The sign-in card's first step. */
export function FirstStepView() {
  return (
    <section className="tw-card tw-signin">
      <LogoMark size={72} />
      <h1 className="tw-signin-title">Velmor</h1>
    </section>
  );
}
