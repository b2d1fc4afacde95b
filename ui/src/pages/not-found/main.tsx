import { mountPage } from "../../layout/mountPage";
import { NotFoundPage } from "./NotFoundPage";

mountPage(<NotFoundPage />);
