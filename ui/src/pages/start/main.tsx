import { mountPage } from "../../layout/mountPage";
import { StartPage } from "./StartPage";

mountPage(<StartPage />);
