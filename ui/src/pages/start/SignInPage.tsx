import { SignInUpdateBanner, VersionLine } from "../../updates";
import { SignInCard } from "./SignInCard";

/** The start page ("/"). The update banner stands above the card and the footer below it. */
export function SignInPage() {
  return (
    <main className="tw-page tw-page-center">
      <SignInUpdateBanner />
      <SignInCard />
      <footer>
        <VersionLine />
      </footer>
    </main>
  );
}
