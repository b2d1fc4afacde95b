import { translate } from "../../i18n";

export function NotFoundPage() {
  return (
    <main className="tw-page tw-page-center">
      <section className="tw-card tw-not-found">
        <h1 className="tw-card-title">{translate("Page not found")}</h1>
        <p className="tw-card-text">
          {translate("This address doesn’t exist. Check that it starts with our real domain or .onion address.")}
        </p>
        <a className="tw-btn tw-btn-primary tw-btn-block" href="/">
          {translate("Go to sign in")}
        </a>
      </section>
    </main>
  );
}
