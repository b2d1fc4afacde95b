import { mountPage } from "../../layout/mountPage";
import { SignInPage } from "./SignInPage";

mountPage(<SignInPage />);
