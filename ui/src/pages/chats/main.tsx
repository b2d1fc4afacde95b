import { mountPage } from "../../layout/mountPage";
import { Home } from "./Home";

mountPage(<Home />);
