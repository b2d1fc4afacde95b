import "@fontsource-variable/inter/wght.css";
import "@fontsource-variable/jetbrains-mono/wght.css";
import "../styles/global.css";
import "../styles/kit.css";
import { StrictMode, type ReactNode } from "react";
import { createRoot } from "react-dom/client";
import { ClientOnly } from "./ClientOnly";

/** Mounts a page component into the root layout's "#root" element. */
export function mountPage(page: ReactNode): void {
  const container = document.getElementById("root");
  if (!container) throw new Error("the page has no #root element");
  createRoot(container).render(
    <StrictMode>
      <ClientOnly>{page}</ClientOnly>
    </StrictMode>,
  );
}
