import { FirstStepView } from "./FirstStepView";

/** The start page ("/"): the sign-in card. */
export function StartPage() {
  return (
    <main className="tw-page tw-page-center">
      <FirstStepView />
    </main>
  );
}
